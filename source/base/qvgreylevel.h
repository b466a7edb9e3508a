#ifndef QVGREYLEVEL_H
#define QVGREYLEVEL_H

// The grey level of a colour, 0.3 R + 0.59 G + 0.11 B truncated, as the TGA
// utility and the height maps weigh a pixel. Worked in hundredths: the
// weights then sum to exactly 1, so a grey pixel keeps its level (in floating
// point the sum falls short and a level would drop by one).
inline unsigned char qvGreyLevel(unsigned char r, unsigned char g, unsigned char b)
{
    return static_cast<unsigned char>((30u * r + 59u * g + 11u * b) / 100u);
}

#endif
