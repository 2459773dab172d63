globals
  string lastChat = ""
endglobals
function Keep takes nothing returns nothing
  set lastChat = GetEventPlayerChatString()
  call TriggerExecute(modes)
endfunction
function Modes takes nothing returns nothing
  if SubStringBJ(lastChat, 2, 3) == "ap" then
  endif
endfunction
