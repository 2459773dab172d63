function f() local m = GetEventPlayerChatString()
  if m == "" or m:sub(i, i) == " " then end end
