function F takes nothing returns nothing
  if StringHash(GetEventPlayerChatString()) == StringHash("-x") then
  endif
  call TriggerRegisterPlayerChatEvent(t, p, "TRIGSTR_009", true)
endfunction
