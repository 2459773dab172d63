function A takes string s returns string
 return B(s)
endfunction
function B takes string s returns string
 call TriggerRegisterPlayerChatEvent(t, p, s, true)
 if A(s) == "-x" then
 endif
 return A(s + "y")
endfunction
function main takes nothing returns nothing
 call A("-m")
 call B(GetEventPlayerChatString())
endfunction
