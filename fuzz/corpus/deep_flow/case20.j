function Words takes nothing returns nothing
  local string s = GetEventPlayerChatString()
  local string array w
  local integer i = 0
  local integer a = 0
  local integer n = 0
  loop
    exitwhen i > StringLength(s)
    if SubString(s, i, i + 1) == " " then
      set w[n] = SubString(s, a, i)
      set n = n + 1
      set a = i + 1
    endif
    set i = i + 1
  endloop
  if w[0] == "-kick" then
  endif
  if w[1] == "red" then
  endif
endfunction
