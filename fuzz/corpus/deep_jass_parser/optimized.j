function A takes nothing returns nothinglocal string s=StringCase(GetEventPlayerChatString(),false)if(s!="-x")thenreturnendifendfunctionfunction B takes nothing returns nothingcall TriggerRegisterPlayerChatEvent(t,Player(1),"TRIGSTR_001",true)endfunction
STRING 1
{
-wts
}
