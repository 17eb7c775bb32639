#pragma once

// The bank-file area's services for the areas below it (the receivables'
// view of the collection profiles). Called at start-up; safe to call again.
void InstalaBankfiles();
