function Act()
    local msg = GetEventPlayerChatString()
    msg = msg:sub(2)
    msg = string.lower(msg)
    if msg == "gold" then end
    if string.find(msg, "-x", 1, true) == 1 then end
    local cmd = msg:match("^(%-%w+)")
    if cmd == "-fog" then end
    repeat
        msg = msg:sub(2)
    until msg == "x"
end
