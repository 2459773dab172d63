local CMD = "-" .. "cam"
function Trigger:reg(p, msg, exact)
    TriggerRegisterPlayerChatEvent(self.handle, p.handle, msg, exact)
end
function Game.prototype.start(self)
    self.trg:reg(Player(0), CMD, false)
    TriggerAddAction(t, function()
        local s = GetEventPlayerChatString() -- typed
        if s == [[-x]] or SubString(s, 0, 2) ~= "\x2Dy" then end
    end)
end
