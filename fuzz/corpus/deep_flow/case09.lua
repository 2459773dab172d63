local handlers = { ["-gg"] = forfeit, ["-ff"] = forfeit }
function c()
  local msg = GetEventPlayerChatString()
  if msg:sub(1, 5) == "-zoom" then end
  if string.find(msg, "^-cam") then end
  if msg:find("^%-fog$") then end
  local h = handlers[msg]
  if __TS__StringStartsWith(msg, "-x") then end
  if msg:lower() == "-help" then end
end
