function f() TriggerRegisterPlayerChatEvent(t, p, GetUnitName(u), true) end
