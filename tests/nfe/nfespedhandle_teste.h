#pragma once

// Reaches into the builder so a test can fill its views in memory and run one
// group at a time; the handle names this class its friend.
#include "nfespedhandle.h"

class TNfeSpedHandleTeste {
public:
    static void Prepara(TNfeSpedHandle& h, const TNfeVisao& nota, const TNfeVisao& itens, qint64 pkNota,
                        bool simples = false, bool exportacao = false)
    {
        h.m_nota = nota;
        h.m_itens = itens;
        h.m_nota.Posiciona(0);
        h.m_itens.Posiciona(0);
        h.m_pkNota = pkNota;
        h.m_simples = simples;
        h.m_operacao = TNfeSpedHandle::TOperacao();
        h.m_operacao.Exportacao = exportacao;
        h.m_totalTributos = TKxDecimal(0, 2);
        h.m_baseTributos = TKxDecimal(0, 2);
        h.m_valorComplemento = TKxDecimal(0, 2);
    }
    static void Posiciona(TNfeSpedHandle& h, int linha) { h.m_itens.Posiciona(linha); }
    static void MontaItem(TNfeSpedHandle& h, TNfeDocumento& doc) { h.MontaItem(doc); }
    static void MontaItemUnico(TNfeSpedHandle& h, TNfeDocumento& doc, const QString& produto)
    {
        h.MontaItemUnico(doc, produto);
    }
    static void MontaComplemento(TNfeSpedHandle& h, TNfeDocumento& doc) { h.MontaComplemento(doc); }
    static void MontaAjuste(TNfeSpedHandle& h, TNfeDocumento& doc) { h.MontaAjuste(doc); }
    static void VerificaItensAusentes(TNfeSpedHandle& h, qint64 pkNota) { h.VerificaItensAusentes(pkNota); }
};
