#!/usr/bin/env python3
"""Writes fill_buffer_dxbc.h: fill_buffer.hlsl as shader model 5.0 bytecode (DXBC), assembled
token by token, because no HLSL compiler for compute shaders exists here. The container's
checksum is the format's MD5 variant, so Windows' runtime accepts the blob too.

    dcl_constantbuffer cb0[1], immediateIndexed
    dcl_uav_typed_buffer (uint,uint,uint,uint) u0
    dcl_input vThreadID.x
    dcl_temps 1
    dcl_thread_group 64, 1, 1
    ult r0.x, vThreadID.x, cb0[0].x
    if_nz r0.x
      imad r0.x, vThreadID.x, l(3), cb0[0].y
      store_uav_typed u0.xyzw, vThreadID.xxxx, r0.xxxx
    endif
    ret
"""
import math
import os
import struct
import sys

# Operand types, component counts and selection modes of the token format.
TEMP, IMMEDIATE32, CONSTANT_BUFFER, UAV, THREAD_ID = 0, 4, 8, 30, 32
ONE, FOUR = 1, 2
MASK, SWIZZLE, SELECT1 = 0, 1, 2


def operand(kind, components, mode=MASK, selection=0, indices=()):
    token = components | (mode << 2) | (selection << 4) | (kind << 12) | (len(indices) << 20)
    return [token, *indices]


def select(kind, component, indices=()):
    return operand(kind, FOUR, SELECT1, component, indices)


def instruction(opcode, *operands, controls=0):
    body = [word for part in operands for word in part]
    return [opcode | controls | ((1 + len(body)) << 24), *body]


X, Y, XYZW_MASK, XXXX = 0, 1, 0xF, 0x00
thread_x = select(THREAD_ID, X)
code = (
    instruction(0x59, operand(CONSTANT_BUFFER, FOUR, SWIZZLE, 0xE4, (0, 1)))           # dcl_constantbuffer
    + instruction(0x9C, operand(UAV, 0, indices=(0,)), [0x4444], controls=1 << 11)      # dcl_uav_typed_buffer
    + instruction(0x5F, operand(THREAD_ID, FOUR, MASK, 0x1))                           # dcl_input vThreadID.x
    + instruction(0x68, [1])                                                           # dcl_temps 1
    + instruction(0x9B, [64], [1], [1])                                                # dcl_thread_group
    + instruction(0x4F, operand(TEMP, FOUR, MASK, 0x1, (0,)), thread_x,
                  select(CONSTANT_BUFFER, X, (0, 0)))                                  # ult
    + instruction(0x1F, select(TEMP, X, (0,)), controls=1 << 18)                       # if_nz
    + instruction(0x23, operand(TEMP, FOUR, MASK, 0x1, (0,)), thread_x,
                  operand(IMMEDIATE32, ONE) + [3], select(CONSTANT_BUFFER, Y, (0, 0)))  # imad
    + instruction(0xA4, operand(UAV, FOUR, MASK, XYZW_MASK, (0,)),
                  operand(THREAD_ID, FOUR, SWIZZLE, XXXX), operand(TEMP, FOUR, SWIZZLE, XXXX, (0,)))  # store
    + instruction(0x15)                                                                # endif
    + instruction(0x3E)                                                                # ret
)
program = [0x00050050, 2 + len(code)] + code  # compute shader 5.0, length in tokens


def chunk(fourcc, data):
    return fourcc + struct.pack('<I', len(data)) + data


def md5_compress(state, block):
    shifts = [7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4
    constants = [int(abs(math.sin(i + 1)) * 2**32) & 0xFFFFFFFF for i in range(64)]
    words = struct.unpack('<16I', block)
    a, b, c, d = state
    for i in range(64):
        if i < 16: f, g = (b & c) | (~b & d), i
        elif i < 32: f, g = (d & b) | (~d & c), (5 * i + 1) % 16
        elif i < 48: f, g = b ^ c ^ d, (3 * i + 5) % 16
        else: f, g = c ^ (b | ~d), (7 * i) % 16
        f = (f + a + constants[i] + words[g]) & 0xFFFFFFFF
        a, d, c = d, c, b
        b = (b + ((f << shifts[i]) | (f >> (32 - shifts[i])))) & 0xFFFFFFFF
    return [(x + y) & 0xFFFFFFFF for x, y in zip(state, (a, b, c, d))]


def checksum(blob):
    # MD5's rounds over everything after the checksum, with the length words placed differently.
    data = blob[20:]
    state = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476]
    full = len(data) - len(data) % 64
    for i in range(0, full, 64):
        state = md5_compress(state, data[i:i + 64])
    rest, bits = data[full:], len(data) * 8
    if len(rest) >= 56:
        state = md5_compress(state, rest + b'\x80' + b'\0' * (63 - len(rest)))
        block = struct.pack('<I', bits) + b'\0' * 56
    else:
        block = struct.pack('<I', bits) + rest + b'\x80'
        block += b'\0' * (60 - len(block))
    return struct.pack('<4I', *md5_compress(state, block + struct.pack('<I', (bits >> 2) | 1)))


empty_signature = struct.pack('<II', 0, 8)
chunks = [chunk(b'ISGN', empty_signature), chunk(b'OSGN', empty_signature),
          chunk(b'SHEX', struct.pack(f'<{len(program)}I', *program))]
header_size = 32 + 4 * len(chunks)
offsets, position = [], header_size
for c in chunks:
    offsets.append(position)
    position += len(c)
blob = bytearray(b'DXBC' + b'\0' * 16 + struct.pack('<III', 1, position, len(chunks)))
blob += struct.pack(f'<{len(chunks)}I', *offsets) + b''.join(chunks)
blob[4:20] = checksum(bytes(blob))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fill_buffer_dxbc.h')
lines = [', '.join(f'0x{b:02x}' for b in blob[i:i + 16]) for i in range(0, len(blob), 16)]
with open(out, 'w') as f:
    f.write('// Generated by fill_buffer_dxbc.py from fill_buffer.hlsl; do not edit.\n#pragma once\n#include <cstdint>\n\n')
    f.write('inline constexpr uint8_t fill_buffer_dxbc[] = {\n    ' + ',\n    '.join(lines) + ',\n};\n')
