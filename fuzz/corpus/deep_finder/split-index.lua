function split(s)
 local r = {}
 for w in s:gmatch("%S+") do r[#r+1] = w end
 return r
end
function h()
 local msg = GetEventPlayerChatString()
 if split(msg)[1] == "-q1" then end
 if split(msg)[2] == "q2" then end
 if split("-no x")[1] == "-no" then end
end
local t = CreateTrigger()
TriggerRegisterPlayerChatEvent(t, Player(0), "", false)
TriggerAddAction(t, h)
