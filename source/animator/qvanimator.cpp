#include "animator/qvanimator.h"

qvAnimator::qvAnimator()
{
}

qvAnimator::~qvAnimator()
{
}
