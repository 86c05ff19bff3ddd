// Does not compile: the chain must stop with the compiler's message.
float4 PSMain() : SV_Target0 {
    return undeclared_thing;
}
