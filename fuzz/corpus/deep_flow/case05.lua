function w()
  local msg = GetEventPlayerChatString()
  local args = __TS__StringSplit(msg, " ")
  if args[1] == "-cam" then end
  if args[2] == "far" then end
  for word in msg:gmatch("[^%s]+") do if word == "-zoom" then end end
end
