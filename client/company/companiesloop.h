#pragma once

// The main window's company analysis: the company browser, and after each
// choice the company hub and the browser again (with its lists kept), until
// the browser closes without a choice.
void companyBrowserLoop();
