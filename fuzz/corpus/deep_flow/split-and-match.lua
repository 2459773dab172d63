function string.split(s, sep)
    local t = {}
    for w in string.gmatch(s, "([^" .. sep .. "]+)") do table.insert(t, w) end
    return t
end
local function onChat()
    local msg = GetEventPlayerChatString()
    local cmd, rest = msg:match("^(%S+)%s*(.*)$")
    if cmd == "-cam" then end
    if rest == "-no" then end
    if string.match(msg, "^%S+") == "-hp" then end
    local words = {}
    for w in msg:gmatch("%S+") do table.insert(words, w) end
    if words[1] == "-kick" then end
    local args = msg:split(" ")
    if args[1]:lower() == "-give" and args[2] == "gold" then end
    if string.split("-not typed", " ")[1] == "-not" then end
end
function main()
    local t = CreateTrigger()
    TriggerRegisterPlayerChatEvent(t, Player(0), "", false)
    TriggerAddAction(t, onChat)
end
