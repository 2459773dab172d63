cmds = {}
cmds[1] = "ssb"
cmds[2] = "-kick"
function init()
  for i = 1, 2 do TriggerRegisterPlayerChatEvent(t, Player(0), cmds[i], true) end
  for _, c in ipairs(cmds) do TriggerRegisterPlayerChatEvent(t, Player(1), c, true) end
end
