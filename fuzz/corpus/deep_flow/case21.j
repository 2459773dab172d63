function reg takes player p, string s, boolean b returns nothing
  call TriggerRegisterPlayerChatEvent(t, p, s, b)
endfunction
function Reg takes player p, boolean b, string s returns nothing
  call reg(p, s, b)
endfunction
function Init takes nothing returns nothing
  call Reg(Player(3), true, "-nomana")
endfunction
