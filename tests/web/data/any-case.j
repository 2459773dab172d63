// A map whose deep rows carry more than the base fields: a comparison with the
// lower-cased chat message gives the field "case".
globals
    trigger gg_trg_Any = null
endglobals
function Trig_Any_Conditions takes nothing returns boolean
    return StringCase(GetEventPlayerChatString(), false) == "-any"
endfunction
function InitTrig_Any takes nothing returns nothing
    set gg_trg_Any = CreateTrigger()
    call TriggerRegisterPlayerChatEvent(gg_trg_Any, Player(0), "", false)
    call TriggerAddCondition(gg_trg_Any, Condition(function Trig_Any_Conditions))
endfunction
