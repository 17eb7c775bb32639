#include "impressoracheque.h"

namespace impressoracheque {

// Without a maker's library every port fails to open.
class TSemDriver final : public TImpressoraCheque {
public:
    int BematechIniciaPorta(const QString&) override { return 0; }
    int BematechImprimeCheque(const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) override
    {
        return 0;
    }
    int ImprecheqAbre(int) override { return 0; }
    int ImprecheqCampoCheque(int, int, const QString&) override { return 0; }
    int ImprecheqImprimeCheque(int) override { return 0; }
    int ImprecheqFecha(int) override { return 1; }
};

} // namespace impressoracheque

std::unique_ptr<TImpressoraCheque> TImpressoraCheque::Instalada()
{
    return std::make_unique<impressoracheque::TSemDriver>();
}
