// Text encodings and Unicode normalisation, with utf8proc.
#pragma once
