function keep() lastChat = GetEventPlayerChatString() end
function modes() if lastChat:sub(2, 3) == "ap" then end end
