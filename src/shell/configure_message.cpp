#include "shell/configure_message.h"

#include "platform/win32/windows.h"

int32_t messageTable[messageLength];

const MessageCheck messageChecks[9] = {
    {3, -154}, {29, 84}, {58, 317}, {91, 371}, {122, 94}, {150, 407}, {177, 523}, {203, 450}, {241, 407},
};

namespace {

// Remainders truncate toward zero, as the table was made with.
int32_t OffsetAt(int32_t p)
{
    return ((p - 37) * (p + 11)) % 251 + ((p + 93) * (p - 144)) % 173 + p % 7 + p % 13 + p % 29 + p % 61 + p % 97;
}

}  // namespace

bool UnscrambleMessage(char (&text)[messageLength + 1])
{
    for (const MessageCheck& check : messageChecks) {
        if (messageTable[check.position] != check.expected)
            return false;
    }
    for (int32_t p = 0; p < messageLength; ++p)
        text[p] = static_cast<char>((messageTable[p] - OffsetAt(p)) & 0xFF);
    text[messageLength] = '\0';
    return true;
}

void ShowMessageFromTable()
{
    char text[messageLength + 1];
    if (UnscrambleMessage(text))
        MessageBoxA(nullptr, text, "Quib", MB_OK);
}

void ShowConfigureMessage()
{
    FillMessageTable();
    ShowMessageFromTable();
}

void FillMessageTable()
{
    messageTable[0] = -146;
    messageTable[1] = -180;
    messageTable[2] = -258;
    messageTable[3] = -154;
    messageTable[4] = -278;
    messageTable[5] = -8;
    messageTable[6] = -48;
    messageTable[7] = -11;
    messageTable[8] = 12;
    messageTable[9] = -91;
    messageTable[10] = -42;
    messageTable[11] = -88;
    messageTable[12] = 74;
    messageTable[13] = 26;
    messageTable[14] = 1;
    messageTable[15] = -4;
    messageTable[16] = -9;
    messageTable[17] = -33;
    messageTable[18] = -14;
    messageTable[19] = -29;
    messageTable[20] = -10;
    messageTable[21] = 110;
    messageTable[22] = -153;
    messageTable[23] = -70;
    messageTable[24] = -113;
    messageTable[25] = -17;
    messageTable[26] = 3;
    messageTable[27] = 47;
    messageTable[28] = 67;
    messageTable[29] = 84;
    messageTable[30] = 127;
    messageTable[31] = 6;
    messageTable[32] = -197;
    messageTable[33] = -208;
    messageTable[34] = -79;
    messageTable[35] = -5;
    messageTable[36] = 52;
    messageTable[37] = 122;
    messageTable[38] = 219;
    messageTable[39] = 289;
    messageTable[40] = 199;
    messageTable[41] = 276;
    messageTable[42] = 43;
    messageTable[43] = 224;
    messageTable[44] = 330;
    messageTable[45] = 249;
    messageTable[46] = 112;
    messageTable[47] = 232;
    messageTable[48] = 267;
    messageTable[49] = 282;
    messageTable[50] = 162;
    messageTable[51] = 214;
    messageTable[52] = 400;
    messageTable[53] = 49;
    messageTable[54] = 273;
    messageTable[55] = 416;
    messageTable[56] = 135;
    messageTable[57] = 287;
    messageTable[58] = 317;
    messageTable[59] = 156;
    messageTable[60] = 313;
    messageTable[61] = 179;
    messageTable[62] = 185;
    messageTable[63] = 346;
    messageTable[64] = 119;
    messageTable[65] = 204;
    messageTable[66] = 301;
    messageTable[67] = 237;
    messageTable[68] = 256;
    messageTable[69] = 224;
    messageTable[70] = 251;
    messageTable[71] = 207;
    messageTable[72] = 235;
    messageTable[73] = 216;
    messageTable[74] = 182;
    messageTable[75] = 222;
    messageTable[76] = 292;
    messageTable[77] = 85;
    messageTable[78] = 242;
    messageTable[79] = 137;
    messageTable[80] = 379;
    messageTable[81] = 214;
    messageTable[82] = 295;
    messageTable[83] = 299;
    messageTable[84] = 384;
    messageTable[85] = 227;
    messageTable[86] = 414;
    messageTable[87] = 308;
    messageTable[88] = 173;
    messageTable[89] = 212;
    messageTable[90] = 233;
    messageTable[91] = 371;
    messageTable[92] = 284;
    messageTable[93] = 74;
    messageTable[94] = 448;
    messageTable[95] = 323;
    messageTable[96] = 227;
    messageTable[97] = 188;
    messageTable[98] = 153;
    messageTable[99] = 52;
    messageTable[100] = 299;
    messageTable[101] = 288;
    messageTable[102] = 184;
    messageTable[103] = 364;
    messageTable[104] = 269;
    messageTable[105] = 173;
    messageTable[106] = 104;
    messageTable[107] = 278;
    messageTable[108] = 224;
    messageTable[109] = 93;
    messageTable[110] = -1;
    messageTable[111] = 196;
    messageTable[112] = 194;
    messageTable[113] = 193;
    messageTable[114] = 162;
    messageTable[115] = 35;
    messageTable[116] = 298;
    messageTable[117] = 249;
    messageTable[118] = 243;
    messageTable[119] = 137;
    messageTable[120] = 107;
    messageTable[121] = 177;
    messageTable[122] = 94;
    messageTable[123] = 336;
    messageTable[124] = 265;
    messageTable[125] = 181;
    messageTable[126] = 165;
    messageTable[127] = 172;
    messageTable[128] = 186;
    messageTable[129] = 211;
    messageTable[130] = 156;
    messageTable[131] = -3;
    messageTable[132] = 64;
    messageTable[133] = 137;
    messageTable[134] = 159;
    messageTable[135] = -39;
    messageTable[136] = 337;
    messageTable[137] = 390;
    messageTable[138] = 362;
    messageTable[139] = 280;
    messageTable[140] = 378;
    messageTable[141] = 452;
    messageTable[142] = 25;
    messageTable[143] = 131;
    messageTable[144] = 153;
    messageTable[145] = 275;
    messageTable[146] = 370;
    messageTable[147] = 270;
    messageTable[148] = 296;
    messageTable[149] = 467;
    messageTable[150] = 407;
    messageTable[151] = 443;
    messageTable[152] = 344;
    messageTable[153] = 531;
    messageTable[154] = 418;
    messageTable[155] = 372;
    messageTable[156] = 301;
    messageTable[157] = 438;
    messageTable[158] = 407;
    messageTable[159] = 541;
    messageTable[160] = 427;
    messageTable[161] = 650;
    messageTable[162] = 364;
    messageTable[163] = 342;
    messageTable[164] = 431;
    messageTable[165] = 490;
    messageTable[166] = 668;
    messageTable[167] = 397;
    messageTable[168] = 403;
    messageTable[169] = 560;
    messageTable[170] = 500;
    messageTable[171] = 344;
    messageTable[172] = 517;
    messageTable[173] = 557;
    messageTable[174] = 538;
    messageTable[175] = 254;
    messageTable[176] = 424;
    messageTable[177] = 523;
    messageTable[178] = 352;
    messageTable[179] = 394;
    messageTable[180] = 608;
    messageTable[181] = 342;
    messageTable[182] = 463;
    messageTable[183] = 451;
    messageTable[184] = 262;
    messageTable[185] = 435;
    messageTable[186] = 584;
    messageTable[187] = 403;
    messageTable[188] = 485;
    messageTable[189] = 326;
    messageTable[190] = 331;
    messageTable[191] = 503;
    messageTable[192] = 352;
    messageTable[193] = 371;
    messageTable[194] = 383;
    messageTable[195] = 470;
    messageTable[196] = 323;
    messageTable[197] = 441;
    messageTable[198] = 323;
    messageTable[199] = 364;
    messageTable[200] = 308;
    messageTable[201] = 460;
    messageTable[202] = 345;
    messageTable[203] = 450;
    messageTable[204] = 166;
    messageTable[205] = 314;
    messageTable[206] = 138;
    messageTable[207] = 379;
    messageTable[208] = 271;
    messageTable[209] = 357;
    messageTable[210] = 351;
    messageTable[211] = 521;
    messageTable[212] = 449;
    messageTable[213] = 193;
    messageTable[214] = 374;
    messageTable[215] = 315;
    messageTable[216] = 440;
    messageTable[217] = 444;
    messageTable[218] = 156;
    messageTable[219] = 431;
    messageTable[220] = 392;
    messageTable[221] = 346;
    messageTable[222] = 339;
    messageTable[223] = 260;
    messageTable[224] = 326;
    messageTable[225] = 557;
    messageTable[226] = 373;
    messageTable[227] = 342;
    messageTable[228] = 514;
    messageTable[229] = 419;
    messageTable[230] = 405;
    messageTable[231] = 397;
    messageTable[232] = 383;
    messageTable[233] = 470;
    messageTable[234] = 300;
    messageTable[235] = 324;
    messageTable[236] = 595;
    messageTable[237] = 434;
    messageTable[238] = 388;
    messageTable[239] = 333;
    messageTable[240] = 366;
    messageTable[241] = 407;
    messageTable[242] = 519;
    messageTable[243] = 399;
    messageTable[244] = 401;
    messageTable[245] = 269;
    messageTable[246] = 514;
    messageTable[247] = 467;
    messageTable[248] = 548;
    messageTable[249] = 379;
}
