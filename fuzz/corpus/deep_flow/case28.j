function A takes string s returns nothing
  call B(s)
endfunction
function B takes string s returns nothing
  call A(s)
  if s == "-loop" then
  endif
endfunction
function C takes nothing returns nothing
  call A(GetEventPlayerChatString())
endfunction
