local handlers = __TS__New(Map)
handlers:set("-gold", function(____, p) end)
Cls = __TS__Class()
function Cls.prototype.____constructor(self)
    self.cmd = "-abc"
    self.cmds = {}
    self.cmds["-keys"] = true
    self.map = __TS__New(Map)
    self.map:set("-mapkey", 1)
end
function Cls.prototype.run(self)
    local msg = GetEventPlayerChatString()
    if msg == self.cmd then end
    if self.cmds[msg] then end
    if self.map:has(msg) then end
    local h = handlers:get(__TS__StringSplit(msg, " ")[1])
    if GetUnitName(GetTriggerUnit()) == self.cmd then end
end
function main()
    local o = __TS__New(Cls)
    local t = CreateTrigger()
    TriggerRegisterPlayerChatEvent(t, Player(1), "-", false)
    TriggerAddAction(t, function() o:run() end)
end
