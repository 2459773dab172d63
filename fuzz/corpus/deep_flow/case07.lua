function init()
  local c = "-time"
  TriggerRegisterPlayerChatEvent(t, p, c, true)
end
