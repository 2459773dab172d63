globals
  string array cmds
  integer n = 0
endglobals
function Init takes nothing returns nothing
  local integer j = 0
  set cmds[n] = "ssb"
  set n = n + 1
  set cmds[n] = "-ms"
  loop
    exitwhen j > n
    call TriggerRegisterPlayerChatEvent(t, Player(i), cmds[j], true)
    set j = j + 1
  endloop
endfunction
