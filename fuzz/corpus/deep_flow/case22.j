globals
  constant string PREFIX = "-"
endglobals
function Init takes nothing returns nothing
  local string c = "-time"
  call TriggerRegisterPlayerChatEvent(t, p, c, true)
  call TriggerRegisterPlayerChatEvent(t, p, PREFIX + "help", true)
  call TriggerRegisterPlayerChatEvent(t, p, "TRIGSTR_007", true)
  call TriggerRegisterPlayerChatEvent(t, p, "TRIGSTR_008", true)
  call TriggerRegisterPlayerChatEvent(t, p, "", false)
endfunction
