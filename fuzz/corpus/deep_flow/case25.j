function F takes nothing returns nothing
  if GetUnitName(u) == "Footman" then
  endif
endfunction
