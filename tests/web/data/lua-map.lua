-- A Lua map: a registration, and a comparison with the lower-cased chat message.
gg_trg_Lua = nil
function InitTrig_Lua()
    gg_trg_Lua = CreateTrigger()
    TriggerRegisterPlayerChatEvent(gg_trg_Lua, Player(1), "-lua 命令", true)
    TriggerAddCondition(gg_trg_Lua, Condition(function()
        return StringCase(GetEventPlayerChatString(), false) == "-lower"
    end))
end
