function reg(p, s, b) TriggerRegisterPlayerChatEvent(t, p, s, b) end
function Reg(p, b, s) reg(p, s, b) end
function init() Reg(Player(2), true, "-nomana") end
