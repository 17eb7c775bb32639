#pragma once

#include <QString>

class TRelatorioBanda;
class TRelatorioDocumento;
class TRelatorioPagina;
class TRelatorioProjeto;

// The standard strip of the purchasing printouts: on the page header the
// company's logo, the user, "Página: n/total" and the company with the date
// and time; on the page footer "Rod" the program's name and version and a
// legend. The layouts put their own header texts below the strip.
namespace relatoriopadraocompras {

// Adds the strip's controls at the top of the band; answers its height, the
// place where the layout's own texts start.
double CabecalhoPadrao(TRelatorioBanda* cab, double largura);
// The page footer band "Rod", with the legend at its right when given.
TRelatorioBanda* RodapePadrao(TRelatorioPagina* pagina, double largura, const QString& legenda = QString());
// Fills the strip for the session (PrepareReport with the company's logo). A
// logo file that is missing or is no picture is left out: the printout
// never fails for the logo.
void PreenchePadrao(TRelatorioProjeto* projeto, const QString& visao);
// "Página: n/total" on every sheet of a laid-out document.
void NumeraPaginas(TRelatorioDocumento& documento);

} // namespace relatoriopadraocompras
