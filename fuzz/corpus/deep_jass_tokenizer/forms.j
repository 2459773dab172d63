function F takes string a, integer b returns nothing // c
  set x = 0x1F + $1F + 012 + 1.5 + .5 + 'A00A' + '\''
  call BJDebugMsg("a\"b\\c
d")
  if(x!=0)then
  endif
endfunctionfunction G takes nothing returns nothingendfunction
