globals
  string array modes
endglobals
function Setup takes nothing returns nothing
  set modes[1] = "ap"
  set modes[2] = "sd"
endfunction
function Read takes nothing returns nothing
  local string s = GetEventPlayerChatString()
  local integer i = 1
  local integer k = 1
  if modes[k] == SubString(s, i, i + 2) then
  endif
endfunction
