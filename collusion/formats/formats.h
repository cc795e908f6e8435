// Which format a document is in, and the text a reader sees in it.
#pragma once
