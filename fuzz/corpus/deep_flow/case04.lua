local modes = { "ap", "sd" }
function m()
  local s = GetEventPlayerChatString()
  for k = 1, 2 do if modes[k] == s:sub(i, i + 1) then end end
end
