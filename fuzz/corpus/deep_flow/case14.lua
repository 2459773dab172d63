function f() if GetEventPlayerChatString() .. "x" == "-ax" then end end
