#pragma once

#include <QList>

class TFreeBoleto;

// A list of slips that frees them with itself when it owns them.
class TFreeBoletoList {
public:
    explicit TFreeBoletoList(bool possuiObjetos = true) : m_possui(possuiObjetos) {}
    ~TFreeBoletoList();
    TFreeBoletoList(const TFreeBoletoList&) = delete;
    TFreeBoletoList& operator=(const TFreeBoletoList&) = delete;

    int Add(TFreeBoleto* boleto);
    int Count() const { return m_itens.size(); }
    TFreeBoleto* Items(int indice) const { return m_itens.at(indice); }
    void Clear();

private:
    bool m_possui;
    QList<TFreeBoleto*> m_itens;
};
