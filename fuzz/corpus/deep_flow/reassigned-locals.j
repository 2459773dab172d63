function Handle takes string s returns nothing
    set s = StringCase(s, false)
    if s == "-go" then
    endif
endfunction
function Act takes nothing returns nothing
    local string s = GetEventPlayerChatString()
    local string w = s
    call Handle(s)
    if SubString(s, 0, 1) != "-" then
        return
    endif
    set s = SubString(s, 1, StringLength(s))
    if s == "kick" then
    elseif s == "ban" then
    endif
    loop
        exitwhen w == "-stop"
        set w = SubString(w, 1, StringLength(w))
    endloop
endfunction
