local cmds = {}
cmds[1] = "-a"
cmds[2] = "-b"
local function Reg(p, s)
  TriggerRegisterPlayerChatEvent(t, p, s, true)
end
function init()
  for i = 1, 2 do
    TriggerRegisterPlayerChatEvent(t, Player(0), cmds[i], true)
  end
  Reg(Player(1), "-x")
  local c = "-time"
  TriggerRegisterPlayerChatEvent(t, Player(0), c, true)
end
local handlers = { ["-gg"] = forfeit, ["-ff"] = forfeit }
function onChat()
  local msg = GetEventPlayerChatString()
  if msg:sub(1, 5) == "-zoom" then end
  local low = string.lower(msg)
  if low == "-help" then end
  if string.find(msg, "^-cam") then end
  local args = __TS__StringSplit(msg, " ")
  if args[1] == "-kick" then end
  if args[2] == "red" then end
  for w in msg:gmatch("[^%s]+") do
    if w == "-w" then end
  end
  local h = handlers[args[1]]
  if __TS__StringStartsWith(msg, "-s") then end
  if StartsWith(msg, "-d") then end
  if StartsWith(GetUnitName(u), "-no") then end
  if GetUnitName(u) == "Footman" then end
end
function StartsWith(s, p)
  return string.sub(s, 1, string.len(p)) == p
end
