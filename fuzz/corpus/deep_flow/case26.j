function F takes string x returns nothing
  if x == "-q" then
  endif
endfunction
function G takes nothing returns nothing
  call F("abc")
endfunction
