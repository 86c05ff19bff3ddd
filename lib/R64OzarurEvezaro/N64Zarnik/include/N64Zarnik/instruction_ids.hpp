#pragma once
// Every instruction the decoder reports: the VR4300's MIPS III set, with the pseudo-instructions
// b (beq zero, zero), negu (subu rd, zero, rt) and nop (the all-zero word) under ids of their
// own. beqz, bnez, move, not and bal are not pseudo-instructions here: they come back as the
// beq, bne, or, nor and bgezal they are.
//
// X(id, mnemonic, operand format). The formats are the disassembler's (decoder.cpp).
#include <cstdint>

#define N64ZARNIK_INSTRUCTIONS(X)                          \
    X(invalid, "invalid", none)                            \
    /* pseudo-instructions */                              \
    X(nop, "nop", none)                                    \
    X(b, "b", branch0)                                     \
    X(negu, "negu", rd_rt)                                 \
    /* SPECIAL */                                          \
    X(sll, "sll", shift)                                   \
    X(srl, "srl", shift)                                   \
    X(sra, "sra", shift)                                   \
    X(sllv, "sllv", shiftv)                                \
    X(srlv, "srlv", shiftv)                                \
    X(srav, "srav", shiftv)                                \
    X(jr, "jr", rs)                                        \
    X(jalr, "jalr", jalr)                                  \
    X(syscall, "syscall", syscall)                         \
    X(break_, "break", break_code)                         \
    X(sync, "sync", none)                                  \
    X(mfhi, "mfhi", rd)                                    \
    X(mthi, "mthi", rs)                                    \
    X(mflo, "mflo", rd)                                    \
    X(mtlo, "mtlo", rs)                                    \
    X(dsllv, "dsllv", shiftv)                              \
    X(dsrlv, "dsrlv", shiftv)                              \
    X(dsrav, "dsrav", shiftv)                              \
    X(mult, "mult", rs_rt)                                 \
    X(multu, "multu", rs_rt)                               \
    X(div, "div", rs_rt)                                   \
    X(divu, "divu", rs_rt)                                 \
    X(dmult, "dmult", rs_rt)                               \
    X(dmultu, "dmultu", rs_rt)                             \
    X(ddiv, "ddiv", rs_rt)                                 \
    X(ddivu, "ddivu", rs_rt)                               \
    X(add, "add", rd_rs_rt)                                \
    X(addu, "addu", rd_rs_rt)                              \
    X(sub, "sub", rd_rs_rt)                                \
    X(subu, "subu", rd_rs_rt)                              \
    X(and_, "and", rd_rs_rt)                               \
    X(or_, "or", rd_rs_rt)                                 \
    X(xor_, "xor", rd_rs_rt)                               \
    X(nor, "nor", rd_rs_rt)                                \
    X(slt, "slt", rd_rs_rt)                                \
    X(sltu, "sltu", rd_rs_rt)                              \
    X(dadd, "dadd", rd_rs_rt)                              \
    X(daddu, "daddu", rd_rs_rt)                            \
    X(dsub, "dsub", rd_rs_rt)                              \
    X(dsubu, "dsubu", rd_rs_rt)                            \
    X(tge, "tge", trap)                                    \
    X(tgeu, "tgeu", trap)                                  \
    X(tlt, "tlt", trap)                                    \
    X(tltu, "tltu", trap)                                  \
    X(teq, "teq", trap)                                    \
    X(tne, "tne", trap)                                    \
    X(dsll, "dsll", shift)                                 \
    X(dsrl, "dsrl", shift)                                 \
    X(dsra, "dsra", shift)                                 \
    X(dsll32, "dsll32", shift)                             \
    X(dsrl32, "dsrl32", shift)                             \
    X(dsra32, "dsra32", shift)                             \
    /* REGIMM */                                           \
    X(bltz, "bltz", branch1)                               \
    X(bgez, "bgez", branch1)                               \
    X(bltzl, "bltzl", branch1)                             \
    X(bgezl, "bgezl", branch1)                             \
    X(tgei, "tgei", trap_imm)                              \
    X(tgeiu, "tgeiu", trap_imm)                            \
    X(tlti, "tlti", trap_imm)                              \
    X(tltiu, "tltiu", trap_imm)                            \
    X(teqi, "teqi", trap_imm)                              \
    X(tnei, "tnei", trap_imm)                              \
    X(bltzal, "bltzal", branch1)                           \
    X(bgezal, "bgezal", branch1)                           \
    X(bltzall, "bltzall", branch1)                         \
    X(bgezall, "bgezall", branch1)                         \
    /* primary opcodes */                                  \
    X(j, "j", jump)                                        \
    X(jal, "jal", jump)                                    \
    X(beq, "beq", branch2)                                 \
    X(bne, "bne", branch2)                                 \
    X(blez, "blez", branch1)                               \
    X(bgtz, "bgtz", branch1)                               \
    X(addi, "addi", imm_signed)                            \
    X(addiu, "addiu", imm_signed)                          \
    X(slti, "slti", imm_signed)                            \
    X(sltiu, "sltiu", imm_signed)                          \
    X(andi, "andi", imm_unsigned)                          \
    X(ori, "ori", imm_unsigned)                            \
    X(xori, "xori", imm_unsigned)                          \
    X(lui, "lui", lui)                                     \
    X(beql, "beql", branch2)                               \
    X(bnel, "bnel", branch2)                               \
    X(blezl, "blezl", branch1)                             \
    X(bgtzl, "bgtzl", branch1)                             \
    X(daddi, "daddi", imm_signed)                          \
    X(daddiu, "daddiu", imm_signed)                        \
    X(ldl, "ldl", memory)                                  \
    X(ldr, "ldr", memory)                                  \
    X(lb, "lb", memory)                                    \
    X(lh, "lh", memory)                                    \
    X(lwl, "lwl", memory)                                  \
    X(lw, "lw", memory)                                    \
    X(lbu, "lbu", memory)                                  \
    X(lhu, "lhu", memory)                                  \
    X(lwr, "lwr", memory)                                  \
    X(lwu, "lwu", memory)                                  \
    X(sb, "sb", memory)                                    \
    X(sh, "sh", memory)                                    \
    X(swl, "swl", memory)                                  \
    X(sw, "sw", memory)                                    \
    X(sdl, "sdl", memory)                                  \
    X(sdr, "sdr", memory)                                  \
    X(swr, "swr", memory)                                  \
    X(cache, "cache", cache)                               \
    X(ll, "ll", memory)                                    \
    X(lwc1, "lwc1", memory_fpu)                            \
    X(lwc2, "lwc2", memory_cop2)                           \
    X(lld, "lld", memory)                                  \
    X(ldc1, "ldc1", memory_fpu)                            \
    X(ldc2, "ldc2", memory_cop2)                           \
    X(ld, "ld", memory)                                    \
    X(sc, "sc", memory)                                    \
    X(swc1, "swc1", memory_fpu)                            \
    X(swc2, "swc2", memory_cop2)                           \
    X(scd, "scd", memory)                                  \
    X(sdc1, "sdc1", memory_fpu)                            \
    X(sdc2, "sdc2", memory_cop2)                           \
    X(sd, "sd", memory)                                    \
    /* COP0 */                                             \
    X(mfc0, "mfc0", cop0_move)                             \
    X(dmfc0, "dmfc0", cop0_move)                           \
    X(cfc0, "cfc0", cop0_move)                             \
    X(mtc0, "mtc0", cop0_move)                             \
    X(dmtc0, "dmtc0", cop0_move)                           \
    X(ctc0, "ctc0", cop0_move)                             \
    X(bc0f, "bc0f", branch0)                               \
    X(bc0t, "bc0t", branch0)                               \
    X(bc0fl, "bc0fl", branch0)                             \
    X(bc0tl, "bc0tl", branch0)                             \
    X(tlbr, "tlbr", none)                                  \
    X(tlbwi, "tlbwi", none)                                \
    X(tlbwr, "tlbwr", none)                                \
    X(tlbp, "tlbp", none)                                  \
    X(eret, "eret", none)                                  \
    /* COP1 moves and branches */                          \
    X(mfc1, "mfc1", cop1_move)                             \
    X(dmfc1, "dmfc1", cop1_move)                           \
    X(cfc1, "cfc1", cop1_control)                          \
    X(mtc1, "mtc1", cop1_move)                             \
    X(dmtc1, "dmtc1", cop1_move)                           \
    X(ctc1, "ctc1", cop1_control)                          \
    X(bc1f, "bc1f", branch0)                               \
    X(bc1t, "bc1t", branch0)                               \
    X(bc1fl, "bc1fl", branch0)                             \
    X(bc1tl, "bc1tl", branch0)                             \
    /* COP1 arithmetic, single */                          \
    X(add_s, "add.s", fd_fs_ft)                            \
    X(sub_s, "sub.s", fd_fs_ft)                            \
    X(mul_s, "mul.s", fd_fs_ft)                            \
    X(div_s, "div.s", fd_fs_ft)                            \
    X(sqrt_s, "sqrt.s", fd_fs)                             \
    X(abs_s, "abs.s", fd_fs)                               \
    X(mov_s, "mov.s", fd_fs)                               \
    X(neg_s, "neg.s", fd_fs)                               \
    X(round_l_s, "round.l.s", fd_fs)                       \
    X(trunc_l_s, "trunc.l.s", fd_fs)                       \
    X(ceil_l_s, "ceil.l.s", fd_fs)                         \
    X(floor_l_s, "floor.l.s", fd_fs)                       \
    X(round_w_s, "round.w.s", fd_fs)                       \
    X(trunc_w_s, "trunc.w.s", fd_fs)                       \
    X(ceil_w_s, "ceil.w.s", fd_fs)                         \
    X(floor_w_s, "floor.w.s", fd_fs)                       \
    X(cvt_d_s, "cvt.d.s", fd_fs)                           \
    X(cvt_w_s, "cvt.w.s", fd_fs)                           \
    X(cvt_l_s, "cvt.l.s", fd_fs)                           \
    X(c_f_s, "c.f.s", fs_ft)                               \
    X(c_un_s, "c.un.s", fs_ft)                             \
    X(c_eq_s, "c.eq.s", fs_ft)                             \
    X(c_ueq_s, "c.ueq.s", fs_ft)                           \
    X(c_olt_s, "c.olt.s", fs_ft)                           \
    X(c_ult_s, "c.ult.s", fs_ft)                           \
    X(c_ole_s, "c.ole.s", fs_ft)                           \
    X(c_ule_s, "c.ule.s", fs_ft)                           \
    X(c_sf_s, "c.sf.s", fs_ft)                             \
    X(c_ngle_s, "c.ngle.s", fs_ft)                         \
    X(c_seq_s, "c.seq.s", fs_ft)                           \
    X(c_ngl_s, "c.ngl.s", fs_ft)                           \
    X(c_lt_s, "c.lt.s", fs_ft)                             \
    X(c_nge_s, "c.nge.s", fs_ft)                           \
    X(c_le_s, "c.le.s", fs_ft)                             \
    X(c_ngt_s, "c.ngt.s", fs_ft)                           \
    /* COP1 arithmetic, double */                          \
    X(add_d, "add.d", fd_fs_ft)                            \
    X(sub_d, "sub.d", fd_fs_ft)                            \
    X(mul_d, "mul.d", fd_fs_ft)                            \
    X(div_d, "div.d", fd_fs_ft)                            \
    X(sqrt_d, "sqrt.d", fd_fs)                             \
    X(abs_d, "abs.d", fd_fs)                               \
    X(mov_d, "mov.d", fd_fs)                               \
    X(neg_d, "neg.d", fd_fs)                               \
    X(round_l_d, "round.l.d", fd_fs)                       \
    X(trunc_l_d, "trunc.l.d", fd_fs)                       \
    X(ceil_l_d, "ceil.l.d", fd_fs)                         \
    X(floor_l_d, "floor.l.d", fd_fs)                       \
    X(round_w_d, "round.w.d", fd_fs)                       \
    X(trunc_w_d, "trunc.w.d", fd_fs)                       \
    X(ceil_w_d, "ceil.w.d", fd_fs)                         \
    X(floor_w_d, "floor.w.d", fd_fs)                       \
    X(cvt_s_d, "cvt.s.d", fd_fs)                           \
    X(cvt_w_d, "cvt.w.d", fd_fs)                           \
    X(cvt_l_d, "cvt.l.d", fd_fs)                           \
    X(c_f_d, "c.f.d", fs_ft)                               \
    X(c_un_d, "c.un.d", fs_ft)                             \
    X(c_eq_d, "c.eq.d", fs_ft)                             \
    X(c_ueq_d, "c.ueq.d", fs_ft)                           \
    X(c_olt_d, "c.olt.d", fs_ft)                           \
    X(c_ult_d, "c.ult.d", fs_ft)                           \
    X(c_ole_d, "c.ole.d", fs_ft)                           \
    X(c_ule_d, "c.ule.d", fs_ft)                           \
    X(c_sf_d, "c.sf.d", fs_ft)                             \
    X(c_ngle_d, "c.ngle.d", fs_ft)                         \
    X(c_seq_d, "c.seq.d", fs_ft)                           \
    X(c_ngl_d, "c.ngl.d", fs_ft)                           \
    X(c_lt_d, "c.lt.d", fs_ft)                             \
    X(c_nge_d, "c.nge.d", fs_ft)                           \
    X(c_le_d, "c.le.d", fs_ft)                             \
    X(c_ngt_d, "c.ngt.d", fs_ft)                           \
    /* COP1 conversions from integers */                   \
    X(cvt_s_w, "cvt.s.w", fd_fs)                           \
    X(cvt_d_w, "cvt.d.w", fd_fs)                           \
    X(cvt_s_l, "cvt.s.l", fd_fs)                           \
    X(cvt_d_l, "cvt.d.l", fd_fs)                           \
    /* COP2 moves */                                       \
    X(mfc2, "mfc2", cop2_move)                             \
    X(dmfc2, "dmfc2", cop2_move)                           \
    X(cfc2, "cfc2", cop2_move)                             \
    X(mtc2, "mtc2", cop2_move)                             \
    X(dmtc2, "dmtc2", cop2_move)                           \
    X(ctc2, "ctc2", cop2_move)

namespace N64Zarnik {

enum class InstrId : uint16_t {
#define N64ZARNIK_ID(id, text, format) id,
    N64ZARNIK_INSTRUCTIONS(N64ZARNIK_ID)
#undef N64ZARNIK_ID
    count
};

} // namespace N64Zarnik
