#pragma once

#include "business.h"

// Validation off on an object for the guard's life, back on however the scope ends.
class TBusinessSemValidacao final {
public:
    explicit TBusinessSemValidacao(TBusiness* objeto) : m_objeto(objeto) { m_objeto->DisableValidation(); }
    ~TBusinessSemValidacao() { m_objeto->EnableValidation(); }
    TBusinessSemValidacao(const TBusinessSemValidacao&) = delete;
    TBusinessSemValidacao& operator=(const TBusinessSemValidacao&) = delete;

private:
    TBusiness* m_objeto;
};

// Keeps an object's current row and puts it back when the scope ends.
class TBusinessPosicao final {
public:
    explicit TBusinessPosicao(TBusiness* objeto) : m_objeto(objeto)
    {
        if (m_objeto->Active()) {
            m_objeto->PushBookmark();
            m_guardou = true;
        }
    }
    ~TBusinessPosicao()
    {
        try {
            if (m_guardou)
                m_objeto->PopBookmark();
        } catch (...) {
        }
    }
    TBusinessPosicao(const TBusinessPosicao&) = delete;
    TBusinessPosicao& operator=(const TBusinessPosicao&) = delete;

private:
    TBusiness* m_objeto;
    bool m_guardou = false;
};
