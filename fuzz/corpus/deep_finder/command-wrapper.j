function KickAction takes nothing returns nothing
    if SubString(GetEventPlayerChatString(), 6, 7) == "1" then
    endif
endfunction
function BanAction takes nothing returns boolean
    return GetEventPlayerChatString() == "-ban now"
endfunction
function RegisterCommand takes string cmd, code c, boolexpr b returns nothing
    local trigger t = CreateTrigger()
    call TriggerRegisterPlayerChatEvent(t, Player(0), cmd, false)
    call TriggerAddAction(t, c)
    call TriggerAddCondition(t, b)
endfunction
function Cmd takes string s, code c returns nothing
    call RegisterCommand("-" + s, c, null)
endfunction
function Init takes nothing returns nothing
    call Cmd("kick", function KickAction)
    call RegisterCommand("-ban", null, Condition(function BanAction))
endfunction
function main takes nothing returns nothing
    call Init()
endfunction
