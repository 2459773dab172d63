function onChat()
  OnCommand(string.lower(GetEventPlayerChatString()))
end
function OnCommand(s)
  if s == "-r" then end
  local b = s:sub(1, 4) == "-gf "
end
