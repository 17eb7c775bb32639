/*
 * Owns each process's parameter tree, made active and set to create parameters on seek.
 */
#include "customprocess.h"

#include "grxmlreader.h"

TCustomProcess::TCustomProcess() : m_params(std::make_unique<TGRXMLReader>())
{
    m_params->SetActive(true);
    m_params->SetCreateOnSeek(true);
}

TCustomProcess::~TCustomProcess() = default;
