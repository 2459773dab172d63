function BanAction()
    if GetEventPlayerChatString() == "-ban all" then end
end
function RegisterCommand(cmd, fn)
    local t = CreateTrigger()
    TriggerRegisterPlayerChatEvent(t, Player(2), cmd, true)
    TriggerAddAction(t, fn)
end
function KickAction() end
RegisterCommand("-kick", KickAction)
RegisterCommand("-ban", BanAction)
