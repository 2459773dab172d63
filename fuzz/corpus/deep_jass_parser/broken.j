globals
    constant integer N = 12
    string array cmds
    integer
endglobals
native Foo takes integer a returns nothing
type agent extends handle
library Lib initializer Init
function F takes integer i, string s returns boolean
    local integer k = -i * (2 + 3) / 4
    if not (s == "-a" or s != "-b") and k >= 1 then
        call F(i - 1, SubString(s, 0, 2)
    elseif (((((((((x))))))))) then
        loop
            exitwhen k > N
            set cmds[k] = "-c" + I2S(k)
            debug call BJDebugMsg(cmds[k])
        endloop
    else
        return true
    endif
    set = = =
    return false
endfunction
function G takes nothing
endfunction
endlibrary
function H takes nothing returns nothing
    call TriggerAddAction(t, function F)
    if a then
        loop
endfunction
