#pragma once

// Column copies the order-to-note and the order-copy blocks of the sales
// handle share (pedidosaidahandle_nota.cpp defines them).
#include "kxvalues.h"

#include <initializer_list>

class TBusiness;
class TItemCentroCusto;
class TItemPedidoNota;

namespace pedidosaidanota {

void CopiaInteiro(TBusiness& de, int origem, TBusiness& para, int destino);
void CopiaTexto(TBusiness& de, int origem, TBusiness& para, int destino);
void CopiaValor(TBusiness& de, int origem, TBusiness& para, int destino);
void CopiaMesmo(TBusiness& de, TBusiness& para, std::initializer_list<int> colunas,
                void (*copia)(TBusiness&, int, TBusiness&, int));
bool Aberto(TBusiness* objeto);
void Abre(TBusiness* objeto);
void CopiaVendedoresItem(TItemPedidoNota& itemOrigem, TItemPedidoNota& itemDestino, bool observacao);
void RateiaCentroCusto(TItemCentroCusto& origem, TItemCentroCusto& destino, const TKxDecimal& quantidade);

} // namespace pedidosaidanota
