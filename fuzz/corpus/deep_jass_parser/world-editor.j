globals
    constant string CMD = "-help"
endglobals
function Reg takes player p, string s returns nothing
    call TriggerRegisterPlayerChatEvent(t, p, s, true)
endfunction
function Trig_A_Actions takes nothing returns nothing
    local string s = GetEventPlayerChatString()
    if ( SubStringBJ(s, 1, 5) == "-gold" ) then
        call Reg(Player(0), CMD + "!")
    endif
endfunction
