Cmd = {}
function Cmd:add(text) TriggerRegisterPlayerChatEvent(self.t, Player(0), text, true) end
function Cmd:check(m) if m == "-who" then end end
function init() local c = Cmd c:add("-m")
  c:check(GetEventPlayerChatString()) end
