function OnCommand takes string s returns nothing
  local boolean b
  if s == "-r" then
  endif
  set b = SubString(s, 0, 4) == "-gf "
endfunction
function Chat takes nothing returns nothing
  call OnCommand(StringCase(GetEventPlayerChatString(), false))
endfunction
